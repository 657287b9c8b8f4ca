# libFuzzer targets for the parsers, built only in a clang configuration with
# -DQUORVANE_BUILD_FUZZERS=ON. Every library of the project is then compiled
# with the coverage hooks and under ASan and UBSan, so that a fault deep in a
# record's reader shows up as a crash of the target that feeds it.
option(QUORVANE_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if(QUORVANE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVANE_BUILD_FUZZERS needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  set(QUORVANE_SANITIZERS address,undefined)
  # Optimisation and debug information, after the build type's own. The
  # default suits a replay of the corpora: a quick build whose reports still
  # name file and line. A long fuzzing run wants faster code and takes
  # "-O2 -g" (scripts/fuzz.sh).
  set(QUORVANE_FUZZ_FLAGS "-O1 -gline-tables-only" CACHE STRING
    "Optimisation and debug flags of the fuzz build")
  separate_arguments(quorvane_fuzz_flags UNIX_COMMAND "${QUORVANE_FUZZ_FLAGS}")
  # UB is fatal: the fuzzer stops at the first report instead of logging on.
  add_compile_options(-fsanitize=fuzzer-no-link,${QUORVANE_SANITIZERS}
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer ${quorvane_fuzz_flags})
  add_link_options(-fsanitize=${QUORVANE_SANITIZERS})
  add_custom_target(quorvane_fuzzers)
  # The sanitizer settings every run uses; scripts/fuzz.sh sets the same.
  set(QUORVANE_FUZZ_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/fuzz/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# quorvane_add_fuzzer(name SOURCES ... LIBS ...): one libFuzzer program, its
# seed corpus in fuzz/corpus/<name>/ and a CTest test that runs it once over
# that corpus.
function(quorvane_add_fuzzer name)
  if(NOT QUORVANE_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  quorvane_pch(${name})
  add_dependencies(quorvane_fuzzers ${name})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzzer ${name}: no seed corpus in ${corpus}")
  endif()
  set(artifacts ${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}/)
  file(MAKE_DIRECTORY ${artifacts})
  add_test(NAME ${name}_corpus
    COMMAND ${name} -runs=0 -rss_limit_mb=2048 -artifact_prefix=${artifacts} ${corpus})
  set_tests_properties(${name}_corpus PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${QUORVANE_FUZZ_ENVIRONMENT}"
    TIMEOUT 300 LABELS fuzz)
endfunction()
