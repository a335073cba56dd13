# Builds the front end with Vite into the build folder, then compiles its files (Brotli-
# compressed) and the default window icon into the static library `dorvale_embedded`. The
# front end's tools run on the Node.js that the prerequisites chose (NODE_EXECUTABLE), whatever
# `node` comes first on PATH.

set(FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend-dist)
set(FRONTEND_STAMP ${CMAKE_BINARY_DIR}/frontend-dist.stamp)
file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS
  ${FRONTEND_DIR}/src/*.ts ${FRONTEND_DIR}/src/*.tsx ${FRONTEND_DIR}/src/*.css)
list(FILTER FRONTEND_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

add_custom_command(
  OUTPUT ${FRONTEND_STAMP}
  COMMAND ${NODE_EXECUTABLE} node_modules/.bin/tsc --noEmit -p .
  COMMAND ${NODE_EXECUTABLE} node_modules/.bin/vite build --logLevel warn --outDir ${FRONTEND_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${FRONTEND_STAMP}
  WORKING_DIRECTORY ${FRONTEND_DIR}
  DEPENDS ${FRONTEND_SOURCES} ${FRONTEND_DIR}/index.html ${FRONTEND_DIR}/package.json
          ${FRONTEND_DIR}/vite.config.ts ${FRONTEND_DIR}/tsconfig.json
  COMMENT "Building the front end"
  VERBATIM)

set(EMBEDDED_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${EMBEDDED_ASSETS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND dorvale_embed_assets ${FRONTEND_DIST} ${EMBEDDED_ASSETS_CPP}
  DEPENDS ${FRONTEND_STAMP} dorvale_embed_assets
  COMMENT "Embedding the front end"
  VERBATIM)

set(DEFAULT_ICON_CPP ${CMAKE_BINARY_DIR}/generated/default_icon.cpp)
add_custom_command(
  OUTPUT ${DEFAULT_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND dorvale_icon_rgba ${CMAKE_SOURCE_DIR}/icons/icon.ico ${DEFAULT_ICON_CPP}
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico dorvale_icon_rgba
  COMMENT "Decoding the default window icon"
  VERBATIM)

add_library(dorvale_embedded STATIC ${EMBEDDED_ASSETS_CPP} ${DEFAULT_ICON_CPP})
target_link_libraries(dorvale_embedded PUBLIC dorvale_core)
