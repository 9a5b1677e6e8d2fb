# Configures the throw-away parent project afresh in BUILD_DIR over SOURCE_DIR with the given
# compiler, build type and flags, builds the probe over the embedded resources, runs the probe,
# and removes BUILD_DIR when all went well.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCXX_COMPILER=... -DBUILD_TYPE=... -DCXX_FLAGS=...
#         -DLINKER_FLAGS=... -DWARNINGS_AS_ERRORS=... -P EmbeddingTest.cmake
file(REMOVE_RECURSE "${BUILD_DIR}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/embedding" -B "${BUILD_DIR}" -G Ninja
    "-DMURRELOW_SOURCE_DIR=${SOURCE_DIR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DMURRELOW_WARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}")
run("${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target embedding_probe -j 2)
run("${BUILD_DIR}/embedding_probe")
file(REMOVE_RECURSE "${BUILD_DIR}")
