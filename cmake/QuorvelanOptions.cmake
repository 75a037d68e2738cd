# Compiler settings shared by every target of the project.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
    # 32-bit x86: SSE2 arithmetic, the vector unit still detected at run time.
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  # The engine renders with rounding toward negative infinity, set around each render
  # (engine/RoundingScope.h): the compiler must not fold or move float arithmetic across it.
  add_compile_options(-frounding-math)
endif()
if(QV_SANITIZE)
  add_compile_options(-fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()
if(QV_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# qv_glob_library(name dir [LINK libs...]): a static library from the .cpp files of dir
# (platform sub-folders excluded). Each subsystem folder adds its files without editing build files.
function(qv_glob_library name dir)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
