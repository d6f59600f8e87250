# How the project's targets are built.

# The library's own flags for exact arithmetic: no multiply-add contraction
# (Rounded() and Unfused() in geometry/numeric.h keep every rounding whatever
# the flags; the loops over arrays rely on these), or, for the negative
# control, none of the protections.
if(GEOMETRY_UNPROTECTED)
  set(GEOMETRY_EXACT_FLAGS -DGEOMETRY_UNPROTECTED_FOR_TESTING)
else()
  set(GEOMETRY_EXACT_FLAGS
      $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off>)
endif()
set(GEOMETRY_WARNINGS
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic>)

# An SSE instruction that writes only a register's low lane (cvtss2sd, sqrtsd
# and their kin) also waits for the register's last writer, so compilers
# clear the register first where that writer may be recent. GCC always does.
# Clang judges by the distance to the writer, and takes every register but
# the arguments as written long before a function's entry: its out-of-line
# operations widened their first float into a register the caller's last
# result could still be on its way to, and a loop of independent calls
# (FromAxisAngle, Rotate) ran one call after the other. These limits on
# that distance, beyond any function's length, make clang clear the register
# every time, as GCC does (tools/false-dependences.py checks the objects).
# Speed only: no result changes.
include(CheckCXXCompilerFlag)
set(GEOMETRY_CLEARED_REGISTERS_FLAGS "")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang"
   AND (GEOMETRY_TARGETS_X86_64 OR GEOMETRY_X86_SSE2_FLAGS))
  set(limits "-mllvm -partial-reg-update-clearance=4194304 -mllvm -undef-reg-clearance=4194304")
  check_cxx_compiler_flag("${limits}" GEOMETRY_CLANG_CLEARS_REGISTERS)
  if(GEOMETRY_CLANG_CLEARS_REGISTERS)
    # One group, so that CMake keeps each -mllvm before its option.
    set(GEOMETRY_CLEARED_REGISTERS_FLAGS "SHELL:${limits}")
  endif()
endif()

# Gives target the library's exact-arithmetic flags and its warnings.
function(geometry_exact_arithmetic target)
  target_compile_options(${target} PRIVATE ${GEOMETRY_EXACT_FLAGS} ${GEOMETRY_WARNINGS})
endfunction()

# Gives a part of the library itself (the library, or the objects of one set
# of its loops) what every part is built with.
function(geometry_library_part target)
  geometry_exact_arithmetic(${target})
  # -Wno-psabi: the compilers note that vectors of 32 bytes passed to or
  # returned from a function change the ABI without AVX; the loops' vector
  # helpers are always inlined, so no such call exists.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wconversion -Wno-psabi>
    ${GEOMETRY_X86_SSE2_FLAGS})
  # The loops over arrays are written for complete unrolling of their
  # fixed-count inner loops (so that their arrays of vectors stay in
  # registers) and for GCC's full vectoriser. GCC does both at -O3 only: at
  # -O2, the level of RelWithDebInfo and of most distributions' packages,
  # the kernels keep their vectors on the stack and the portable loops stay
  # scalar, two to four times slower. These two -O3 options, with the
  # GEOMETRY_UNROLLED marks on the few loops they leave (geometry/numeric.h),
  # give -O2 the same code; at -O3 they change nothing, at -O0 nothing.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-fpeel-loops -fvect-cost-model=dynamic>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE GEOMETRY_BUILDING
    $<$<BOOL:${BUILD_SHARED_LIBS}>:GEOMETRY_SHARED>
    $<$<BOOL:${GEOMETRY_REGROUPED}>:GEOMETRY_REGROUPED_FOR_TESTING>
    $<$<BOOL:${GEOMETRY_PLATFORM_TRIGONOMETRY}>:GEOMETRY_PLATFORM_TRIGONOMETRY_FOR_TESTING>
    $<$<BOOL:${GEOMETRY_DISPATCHES}>:GEOMETRY_CPU_DISPATCH>)
  if(BUILD_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Builds the portable loops (geometry/loops.cpp) once more, for one
# instruction set, with its compiler flags and the macro that names it, and
# adds the objects to the library.
function(geometry_add_loops set macro)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;GNU_FLAGS;MSVC_FLAGS")
  add_library(geometry-loops-${set} OBJECT geometry/loops.cpp ${ARG_SOURCES})
  geometry_library_part(geometry-loops-${set})
  if(macro)
    target_compile_definitions(geometry-loops-${set} PRIVATE ${macro})
  endif()
  target_compile_options(geometry-loops-${set} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:${ARG_GNU_FLAGS}>
    $<$<CXX_COMPILER_ID:MSVC>:${ARG_MSVC_FLAGS}>)
  target_sources(geometry PRIVATE $<TARGET_OBJECTS:geometry-loops-${set}>)
endfunction()
