# The plane preview on a real terminal, inside a detached tmux session.
add_executable(preview_tmux_test ${CMAKE_CURRENT_LIST_DIR}/preview_tmux_test.cc)
target_link_libraries(preview_tmux_test PRIVATE travoy_e2e_support travoy_spline_testing GTest::gtest_main
                                                travoy_warnings)
add_dependencies(preview_tmux_test travoy)
add_test(NAME preview_tmux_test COMMAND preview_tmux_test)
set_tests_properties(preview_tmux_test PROPERTIES LABELS "e2e;tmux" TIMEOUT 120)
