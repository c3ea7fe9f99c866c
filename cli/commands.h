// The subcommands of the `tavrin` command line. Each add*Command registers one subcommand, with its
// own --dic option, on the app; its callback stores the process exit status in `exitStatus`
// (0 done; 1 some input could not be read or output not written, or for lookup a word not found;
// 2 the dictionary could not be loaded or bad usage; 3 for lookup output not written).
//
// Ownership: the app and the exit status belong to main(). Thread safety: main thread only.
#pragma once

namespace CLI {
class App;
}

namespace tavrin::cli {

void addSegmentCommand(CLI::App& app, int& exitStatus);
void addTokenizeCommand(CLI::App& app, int& exitStatus);
void addBuildDicCommand(CLI::App& app, int& exitStatus);
void addLookupCommand(CLI::App& app, int& exitStatus);
void addIndexCommand(CLI::App& app, int& exitStatus);
void addKeywordsCommand(CLI::App& app, int& exitStatus);

}  // namespace tavrin::cli
