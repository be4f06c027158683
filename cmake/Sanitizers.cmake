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

# ThreadSanitizer for every target of the build, with clang or GCC; it does not combine with the
# other sanitizers. scripts/test builds the tests labelled "threads" with it and runs them; by
# hand, e.g.
#   cmake -S . -B build-tsan -DTONLOTTO_TSAN=ON -DTONLOTTO_WERROR=ON
#   cmake --build build-tsan -j6 --target MediaPlayerTest tonlotto-list
#   ctest --test-dir build-tsan -L threads
# A test with any report fails (TSan's exit status 66).
option(TONLOTTO_TSAN "Build with ThreadSanitizer" OFF)
if(TONLOTTO_TSAN)
  if(TONLOTTO_SANITIZE OR TONLOTTO_FUZZ)
    message(FATAL_ERROR "TONLOTTO_TSAN does not combine with TONLOTTO_SANITIZE or TONLOTTO_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Every program gets the clone wrapper that keeps Qt's program starts from breaking TSan.
  add_library(tonlotto_tsan_vfork OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/VforkAsFork.cpp)
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:tonlotto_tsan_vfork>)
  # Qt is not built with TSan: its own worker threads (the GUI pool that converts large images
  # in stripes) hand over through atomics that TSan cannot see, so the copies and allocations
  # that Qt's compiled code makes are not judged. Every access of the game's code, Qt's inline
  # code included, still is.
  set(TONLOTTO_SANITIZER_ENV
      "TSAN_OPTIONS=second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan.supp")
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
