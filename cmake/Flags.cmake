# Compiler settings shared by every target.
#
# -ffp-contract=off: a multiply followed by an add is never fused, so every
# build and every instruction set rounds each product and each sum on its
# own and gives the same bits. Nothing here may relax IEEE semantics or tie
# the build to the processor it is built on.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)

option(SOLVEURS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SOLVEURS_FUZZ "Build the libFuzzer targets (clang), with the sanitizers" OFF)
if(SOLVEURS_FUZZ)
  set(SOLVEURS_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SOLVEURS_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# ThreadSanitizer, for the tests whose threads share the library's state:
# not with the other sanitizers (their runtimes exclude each other).
option(SOLVEURS_TSAN "Build with ThreadSanitizer" OFF)
if(SOLVEURS_TSAN)
  if(SOLVEURS_SANITIZE)
    message(FATAL_ERROR "SOLVEURS_TSAN and SOLVEURS_SANITIZE (or SOLVEURS_FUZZ) exclude each other")
  endif()
  set(_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_tsan})
  add_link_options(${_tsan})
endif()

# Instruction-set flags on the one kernel file that needs them, for the
# targets of the calling directory (source properties are per directory).
function(solveurs_options_noyaux)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/kernels/noyaux_avx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
  # AVX-512 brings fused multiply-adds with it: none is ever emitted, since
  # nothing is contracted (-ffp-contract=off) and no kernel asks for one;
  # tests/instructions.cmake checks the object for them.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/kernels/noyaux_avx512.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl;-mavx512dq;-mavx512bw;-Wno-psabi")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/kernels/noyaux_portable.cpp
    PROPERTIES COMPILE_OPTIONS "-Wno-psabi")
endfunction()
