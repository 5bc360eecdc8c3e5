# Third parties, all from Debian's packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
find_package(box2d REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SDL2_image REQUIRED)  # no version: Debian's config file rejects version requests
find_package(SDL2_mixer REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# RapidJSON ships no imported target.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

if(PLATFORMER_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PLATFORMER_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
