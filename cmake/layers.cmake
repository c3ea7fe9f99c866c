# The layers of the core library, kept by the build. Sources include each other's headers as
# "folder/name.h" from the source root; giving the source root to a target would let it include
# any folder. Instead every folder is reachable through a directory of its own in the build tree,
# ${TAVRIN_LAYERS_DIR}/FOLDER, which holds nothing but a link named FOLDER to the folder: a target
# given that directory can include "FOLDER/..." and nothing else of the source tree. Each folder's
# object library gives its directory to the layers above it through its usage requirements, so a
# header from a layer that a folder does not link is not found and the build stops there.
set(TAVRIN_LAYERS_DIR ${PROJECT_BINARY_DIR}/layers)

# Makes dir/link a symbolic link to `target`, anew when it points elsewhere (a moved source tree).
function(tavrin_link_into dir link target)
  if(IS_SYMLINK ${dir}/${link})
    file(READ_SYMLINK ${dir}/${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${dir}/${link})
  endif()
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${target} ${dir}/${link} SYMBOLIC)
endfunction()

# Gives `target` the headers of the source folder `folder` ("folder/name.h"), with `scope`.
function(tavrin_folder_headers target scope folder)
  tavrin_link_into(${TAVRIN_LAYERS_DIR}/${folder} ${folder} ${PROJECT_SOURCE_DIR}/${folder})
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${TAVRIN_LAYERS_DIR}/${folder}>)
endfunction()

# The public headers that the core folders share with users: the errors, the encodings and the
# token vocabulary, but not <tavrin/tavrin.h>, whose classes wrap the core.
add_library(tavrin_vocabulary INTERFACE)
foreach(header errors.h encoding.h tokens.h)
  tavrin_link_into(${TAVRIN_LAYERS_DIR}/vocabulary/tavrin ${header}
    ${PROJECT_SOURCE_DIR}/include/tavrin/${header})
endforeach()
target_include_directories(tavrin_vocabulary INTERFACE
  $<BUILD_INTERFACE:${TAVRIN_LAYERS_DIR}/vocabulary>)

# One object library per core folder: `name` is the folder, `PUBLIC` the layers below it that its
# headers and sources use. Position-independent, since the objects go into the shared library too.
function(tavrin_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW")
  add_library(tavrin_${name} OBJECT)
  set_target_properties(tavrin_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  tavrin_folder_headers(tavrin_${name} PUBLIC ${name})
  target_link_libraries(tavrin_${name} PUBLIC tavrin_vocabulary ${arg_BELOW})
endfunction()
