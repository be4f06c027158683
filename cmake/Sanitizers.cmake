# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer for every target of the
# build. The first error of either ends the program, so a test that meets one fails.
option(TONLOTTO_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UBSan" OFF)

if(TONLOTTO_SANITIZE)
  set(TONLOTTO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
  add_compile_options(${TONLOTTO_SANITIZER_FLAGS})
  add_link_options(${TONLOTTO_SANITIZER_FLAGS})

  set(TONLOTTO_SANITIZER_DIR ${PROJECT_SOURCE_DIR}/tests/sanitizers)
  # What every test gets in its environment (tests/CMakeLists.txt appends it).
  set(TONLOTTO_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${TONLOTTO_SANITIZER_DIR}/ubsan.supp"
    "LSAN_OPTIONS=suppressions=${TONLOTTO_SANITIZER_DIR}/lsan.supp:print_suppressions=0")
else()
  set(TONLOTTO_SANITIZER_ENV "")
endif()

# libFuzzer targets under tests/fuzz (clang only). The whole build gets the fuzzer's coverage
# instrumentation and ASan with UBSan, so the fuzzers see into the game's code they call.
option(TONLOTTO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TONLOTTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TONLOTTO_FUZZ needs clang, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
