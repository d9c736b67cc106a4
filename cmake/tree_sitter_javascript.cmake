# The JavaScript grammar: Debian's tree-sitter runtime plus the generated C sources of
# tree-sitter-javascript, fetched from the npm registry into the build tree at configure time
# (never committed), checked against a pinned digest and reused once there.
set(TSJ_VERSION 0.23.1)
set(TSJ_SHA256 90e80b25a67517a4daf6ad751557bee21efbda7b7a5a554897933245d1734398)
set(TSJ_DIR ${PROJECT_BINARY_DIR}/_deps/tree-sitter-javascript-${TSJ_VERSION})

# The runtime must read grammars of ABI 14, which this release is generated for.
find_path(TREE_SITTER_INCLUDE_DIR tree_sitter/api.h REQUIRED)
find_library(TREE_SITTER_LIBRARY NAMES libtree-sitter.a tree-sitter REQUIRED)
file(STRINGS ${TREE_SITTER_INCLUDE_DIR}/tree_sitter/api.h abi_line
     REGEX "^#define TREE_SITTER_LANGUAGE_VERSION [0-9]+")
string(REGEX MATCH "[0-9]+$" TREE_SITTER_ABI "${abi_line}")
if(NOT TREE_SITTER_ABI OR TREE_SITTER_ABI LESS 14)
  message(FATAL_ERROR "tree-sitter runtime too old: language ABI '${TREE_SITTER_ABI}', need 14 or newer")
endif()

set(tsj_sources ${TSJ_DIR}/src/parser.c ${TSJ_DIR}/src/scanner.c)
if(NOT EXISTS ${TSJ_DIR}/src/parser.c OR NOT EXISTS ${TSJ_DIR}/src/scanner.c)
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "npm is needed to fetch tree-sitter-javascript@${TSJ_VERSION}; "
                        "install Debian's nodejs and npm (make deps does)")
  endif()
  set(pack_dir ${TSJ_DIR}/pack)
  file(REMOVE_RECURSE ${pack_dir})
  file(MAKE_DIRECTORY ${pack_dir})
  execute_process(COMMAND ${NPM} pack --silent tree-sitter-javascript@${TSJ_VERSION}
                  WORKING_DIRECTORY ${pack_dir} RESULT_VARIABLE npm_result ERROR_VARIABLE npm_error)
  set(tarball ${pack_dir}/tree-sitter-javascript-${TSJ_VERSION}.tgz)
  if(NOT npm_result EQUAL 0 OR NOT EXISTS ${tarball})
    message(FATAL_ERROR "npm pack tree-sitter-javascript@${TSJ_VERSION} failed: ${npm_error}")
  endif()
  file(SHA256 ${tarball} tarball_digest)
  if(NOT tarball_digest STREQUAL TSJ_SHA256)
    message(FATAL_ERROR "tree-sitter-javascript-${TSJ_VERSION}.tgz has SHA-256 ${tarball_digest}, "
                        "expected ${TSJ_SHA256}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${pack_dir}
       PATTERNS package/src/parser.c package/src/scanner.c package/src/tree_sitter/*.h package/LICENSE)
  file(COPY ${pack_dir}/package/src ${pack_dir}/package/LICENSE DESTINATION ${TSJ_DIR})
  file(REMOVE_RECURSE ${pack_dir})
endif()

# Generated tables, compiled as C with the package's own tree_sitter/parser.h ahead of Debian's.
add_library(tree_sitter_javascript STATIC ${tsj_sources})
set_target_properties(tree_sitter_javascript PROPERTIES LINKER_LANGUAGE C)
target_include_directories(tree_sitter_javascript BEFORE PRIVATE ${TSJ_DIR}/src)
target_compile_options(tree_sitter_javascript PRIVATE -w)
target_link_libraries(tree_sitter_javascript PUBLIC ${TREE_SITTER_LIBRARY})
