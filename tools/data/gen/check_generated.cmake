# Runs the generator into a scratch folder and fails when what it makes differs
# from the data committed beside it.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${GENERATOR} ${FONT_DIR} ${OUT_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "print3d_font_gen failed (${result})")
endif()
foreach(name print3d_font.cpp print3d_panels.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${name} ${DATA_DIR}/${name}
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "${name} is not what the generator makes now: rebuild the target "
                        "print3d_font_regenerate and commit the result, or find what changed")
  endif()
endforeach()
message(STATUS "print3d_font.cpp and print3d_panels.cpp match the generator")
