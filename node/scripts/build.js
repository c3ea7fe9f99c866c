#!/usr/bin/env node
// Builds the addon for `npm install`: configures CMake on this folder (which adds the tavrin source
// tree above it) into build/ and builds tavrin.node and the dictionary build/dic. Node's headers are
// those of the Node running this script (PREFIX/include/node beside PREFIX/bin/node, or the
// folder in TAVRIN_NODE_INCLUDE_DIR), node-addon-api's those of node_modules: nothing is
// downloaded. CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (default: all cores).
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const here = path.resolve(__dirname, '..');
const build = path.join(here, 'build');

function fail(message) {
  console.error(`tavrin: ${message}`);
  process.exit(1);
}

function run(command, args) {
  try {
    execFileSync(command, args, { stdio: 'inherit', cwd: here });
  } catch (e) {
    if (e.code === 'ENOENT') fail(`${command} is not installed; install it (Debian: apt-get install cmake ninja-build) or run the tree's scripts/install-deps`);
    fail(`${command} ${args.join(' ')} failed (status ${e.status}); the messages above say why`);
  }
}

function has(command) {
  try {
    execFileSync(command, ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const nodeInclude = process.env.TAVRIN_NODE_INCLUDE_DIR ||
  path.resolve(path.dirname(process.execPath), '..', 'include', 'node');
if (!fs.existsSync(path.join(nodeInclude, 'node_api.h'))) {
  fail(`Node's headers are not in ${nodeInclude} (no node_api.h there); install the Node package ` +
    'that ships them (nodesource nodejs, or Debian libnode-dev) or name their folder in TAVRIN_NODE_INCLUDE_DIR');
}
// node-addon-api gives its folder relative to the working directory.
const addonApi = require('node-addon-api').include_dir;

const configure = ['-S', here, '-B', build, '-DCMAKE_BUILD_TYPE=Release',
  `-DNODE_INCLUDE_DIR=${nodeInclude}`, `-DNODE_ADDON_API_DIR=${path.resolve(addonApi)}`];
if (!fs.existsSync(path.join(build, 'CMakeCache.txt')) && has('ninja')) configure.push('-G', 'Ninja');
run('cmake', configure);
const jobs = process.env.CMAKE_BUILD_PARALLEL_LEVEL || String(os.availableParallelism());
run('cmake', ['--build', build, '-j', jobs, '--target', 'tavrin_node', 'tavrin_node_dic']);
