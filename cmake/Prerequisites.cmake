# Finds everything the build needs from the system and the front end's installed npm packages.
# When anything is missing, configuring stops with one line that names what is missing and the
# set-up command that installs it, instead of failing later in the middle of the build.
#
# Defines the imported targets PkgConfig::GTK, ::WEBKIT, ::GDK_PIXBUF, ::BROTLI, ::SODIUM,
# ::CURL (and ::X11, GTest::gtest, GTest::gmock with the tests), nlohmann_json::nlohmann_json,
# Threads::Threads, and the variable NODE_EXECUTABLE.

# The app alone needs what `setup.sh app` installs; the tests and the fuzz build need `test`.
if(DORVALE_BUILD_TESTS OR DORVALE_FUZZ)
  set(DORVALE_SETUP_COMMAND "bash scripts/setup.sh test")
else()
  set(DORVALE_SETUP_COMMAND "bash scripts/setup.sh app")
endif()
set(DORVALE_MISSING "")

find_package(Threads REQUIRED)

# Each entry: the variable prefix, the Debian package and the pkg-config modules (by spaces).
set(DORVALE_PKG_CONFIG_MODULES
    "GTK|libgtk-3-dev|gtk+-3.0"
    "WEBKIT|libwebkit2gtk-4.1-dev|webkit2gtk-4.1"
    "GDK_PIXBUF|libgdk-pixbuf-2.0-dev|gdk-pixbuf-2.0"
    "BROTLI|libbrotli-dev|libbrotlienc libbrotlidec"
    "SODIUM|libsodium-dev|libsodium"
    "CURL|libcurl4-openssl-dev|libcurl")
if(DORVALE_BUILD_TESTS)
  list(APPEND DORVALE_PKG_CONFIG_MODULES "X11|libx11-dev|x11")
endif()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  list(APPEND DORVALE_MISSING "pkg-config (Debian package pkg-config)")
else()
  foreach(entry IN LISTS DORVALE_PKG_CONFIG_MODULES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 prefix)
    list(GET fields 1 package)
    list(GET fields 2 modules)
    separate_arguments(modules UNIX_COMMAND "${modules}")
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${modules})
    if(NOT ${prefix}_FOUND)
      list(JOIN modules ", " names)
      list(APPEND DORVALE_MISSING "${names} (Debian package ${package})")
    endif()
  endforeach()
endif()

find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  list(APPEND DORVALE_MISSING "nlohmann_json (Debian package nlohmann-json3-dev)")
endif()

if(DORVALE_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND DORVALE_MISSING "GTest (Debian package libgtest-dev)")
  elseif(NOT TARGET GTest::gmock)
    list(APPEND DORVALE_MISSING "GMock (Debian package libgmock-dev)")
  endif()
endif()

# The front end is built with the npm packages that the set-up installs into frontend/, run on
# the Node.js that scripts/node_version.sh chooses, as the scripts do: the system's when it fits
# the range of the front end's tools, else the one the set-up placed in .tools/node/. It is
# chosen again at every configure. A fuzz build has no front end.
if(NOT DORVALE_FUZZ)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/node_version.sh ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE NODE_EXECUTABLE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT NODE_EXECUTABLE)
    find_program(DORVALE_ANY_NODE node NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    set(DORVALE_NODE_FOUND "none found")
    if(DORVALE_ANY_NODE)
      execute_process(COMMAND ${DORVALE_ANY_NODE} --version OUTPUT_VARIABLE DORVALE_NODE_FOUND
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(DORVALE_NODE_FOUND "found ${DORVALE_NODE_FOUND} at ${DORVALE_ANY_NODE}")
    endif()
    list(APPEND DORVALE_MISSING "Node.js 20.19 or newer (^20.19.0 || >=22.12.0, ${DORVALE_NODE_FOUND})")
  endif()
  set(DORVALE_FRONTEND_MODULES ${CMAKE_SOURCE_DIR}/frontend/node_modules)
  if(NOT EXISTS ${DORVALE_FRONTEND_MODULES}/.package-lock.json
     OR NOT EXISTS ${DORVALE_FRONTEND_MODULES}/.bin/tsc
     OR NOT EXISTS ${DORVALE_FRONTEND_MODULES}/.bin/vite)
    list(APPEND DORVALE_MISSING "the front end's npm packages (frontend/node_modules)")
  endif()
endif()

if(DORVALE_MISSING)
  list(JOIN DORVALE_MISSING "; " missing)
  # The leading space keeps CMake from wrapping the message over several lines.
  message(FATAL_ERROR
    " The build lacks ${missing}: run `${DORVALE_SETUP_COMMAND}` to install what it needs.")
endif()
