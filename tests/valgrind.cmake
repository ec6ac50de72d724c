# valgrind memcheck on representative runs of the bundled examples: frame
# scripts with a batch file, the test scene with a batch file, a closed path
# with a fixed look_at, and a run that fails (a missing template). Added only when valgrind is installed and the
# build is not sanitized (the sanitizers' runtime and valgrind do not mix).
#
# Included by tests/CMakeLists.txt; each test runs this same file in script
# mode (cmake -P) with TRAVOY, VALGRIND, EXAMPLES, WORK and ARGS set.

if(CMAKE_SCRIPT_MODE_FILE)
  # One run under memcheck in a fresh copy of the example files.
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(COPY "${EXAMPLES}/flight.3d" "${EXAMPLES}/loop.3d" "${EXAMPLES}/scene.pov"
            "${EXAMPLES}/3dsample.bat"
       DESTINATION "${WORK}")
  separate_arguments(args UNIX_COMMAND "${ARGS}")
  # valgrind reports into a file of its own: a failing run has its own line on
  # standard error (the errno of a file that cannot be read).
  set(report "${WORK}.valgrind")
  execute_process(
    COMMAND "${VALGRIND}" --quiet --error-exitcode=1 --leak-check=full
            --errors-for-leak-kinds=definite,indirect,possible --log-file=${report}
            "${TRAVOY}" ${args}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${WORK}")
  file(READ "${report}" reported)
  file(REMOVE "${report}")
  if(NOT status EQUAL EXPECTED_STATUS)
    message(FATAL_ERROR
      "travoy ${ARGS} under valgrind: status ${status}, expected ${EXPECTED_STATUS}\n${reported}${err}")
  endif()
  if(NOT reported STREQUAL "")
    message(FATAL_ERROR "valgrind reported:\n${reported}")
  endif()
  if(NOT err STREQUAL EXPECTED_ERROR)
    message(FATAL_ERROR "travoy ${ARGS} under valgrind printed on standard error:\n${err}")
  endif()
  return()
endif()

find_program(TRAVOY_VALGRIND valgrind)
if(TRAVOY_VALGRIND AND NOT TRAVOY_SANITIZE)
  # name, expected exit status, arguments, expected standard error
  set(valgrind_runs
    "frames_and_batch|0|flight.3d scene.pov -f20 -b|"
    "test_scene_and_batch|0|flight.3d scene.pov -t -b|"
    "closed_path_fixed_look_at|0|loop.3d scene.pov -f7 -p5 -l0,1,0 -oFLY|"
    "missing_template|255|flight.3d nothing.pov|travoy: nothing.pov: No such file or directory\n")
  foreach(run ${valgrind_runs})
    string(REPLACE "|" ";" fields "${run}")
    list(GET fields 0 name)
    list(GET fields 1 expected)
    list(GET fields 2 arguments)
    list(GET fields 3 expected_error)
    add_test(NAME valgrind_${name}
      COMMAND ${CMAKE_COMMAND}
              -DTRAVOY=$<TARGET_FILE:travoy> -DVALGRIND=${TRAVOY_VALGRIND}
              -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/valgrind-${name}
              -DARGS=${arguments} -DEXPECTED_STATUS=${expected}
              "-DEXPECTED_ERROR=${expected_error}"
              -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(valgrind_${name} PROPERTIES LABELS valgrind TIMEOUT 300)
  endforeach()
endif()
