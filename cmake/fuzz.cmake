# The fuzzing tree (make fuzz): clang's libFuzzer with AddressSanitizer and UBSan. Every library
# gets coverage instrumentation without libFuzzer's main; each harness links libFuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NELVO_FUZZ needs clang (the Makefile configures build-fuzz with clang++-16)")
endif()
# The tree is configured as Debug, so assertions hold, at -O1 for speed; the standard library
# checks its own indexes too.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -O1 -g1 -D_GLIBCXX_ASSERTIONS
                    -fbracket-depth=1024  # std::to_array over the large built-in tables
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/fuzz/clang_libstdcxx.h")
add_link_options(-fsanitize=address,undefined)

# nelvo_fuzz_harness(<name> DEPENDS <libraries>...): tests/fuzz/<name>.cc as the executable
# fuzz_<name>, run by `make fuzz-<name>` with tests/fuzz/<name>.dict and tests/fuzz/seeds/<name>/.
function(nelvo_fuzz_harness name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}.cc)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
