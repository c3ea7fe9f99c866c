# Turns data/ts_characters.txt ("traditional<TAB>simplified" lines, "#" comments) into a C++ include
# of {traditional, simplified} char16_t pairs that ftoj.cpp compiles in.
# Usage: cmake -DIN=<ts_characters.txt> -DOUT=<ts_characters.inc> -P ts_table_inc.cmake
file(STRINGS "${IN}" lines ENCODING UTF-8)
set(body "")
set(count 0)
set(lineno 0)
foreach(line IN LISTS lines)
  math(EXPR lineno "${lineno} + 1")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  # Only non-ASCII characters may appear, so nothing needs escaping in a character literal; that each
  # side is exactly one UTF-16 code unit is checked by the compiler (u'..' takes one).
  if(NOT line MATCHES "^([^ -~\t]+)\t([^ -~\t]+)$")
    message(FATAL_ERROR "${IN}: line ${lineno} is not 'traditional<TAB>simplified': ${line}")
  endif()
  string(APPEND body "    {u'${CMAKE_MATCH_1}', u'${CMAKE_MATCH_2}'},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${IN}: no character pairs")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from data/ts_characters.txt by text/ts_table_inc.cmake; do not edit.\n"
  "// ${count} pairs.\n"
  "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
