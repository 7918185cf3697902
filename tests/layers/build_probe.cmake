# Builds one probe target and checks the outcome: EXPECT empty means it must build;
# otherwise it must fail with output matching EXPECT (the layer rule, not a typo).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} --parallel 1
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} reaches downwards and should build, but did not:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} reaches into a higher layer and still built")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${TARGET} failed, but not with /${EXPECT}/:\n${output}")
endif()
