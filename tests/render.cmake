# Tests against the real renderer: POV-Ray renders, at tiny sizes, what the
# built travoy writes (tests/render_test.sh has one function per case).
set(render_cases
    example_frames
    closed_path_frames
    one_line_camera
    multi_line_camera
    decoy_camera
    mac_line_ends
    even_target_frames
    ease_target_frames
    ahead_frames
    loop_frames
    keyed_through_frames
    test_scene
    batch_file
    batch_xargs
    batch_parallel
    animation_open_path
    animation_closed_path
    animation_even_ahead
    animation_range
    animation_template_layouts
    animation_longest_name
    level_climb
    animation_level_bank
    render_frames_names
    render_frames_missing_picture
    batch_dash_name
    report_plot)

# travoy_render_test(CASE TIMEOUT): the case CASE of render_test.sh as the
# test render.CASE, given TIMEOUT seconds; exit status 77 (a tool it needs
# cannot run here) counts as skipped.
function(travoy_render_test case timeout)
  add_test(NAME render.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/render_test.sh ${case} $<TARGET_FILE:travoy>
                   ${PROJECT_SOURCE_DIR})
  set_tests_properties(render.${case} PROPERTIES LABELS "render" TIMEOUT ${timeout}
                                                 SKIP_RETURN_CODE 77)
endfunction()

foreach(render_case ${render_cases})
  travoy_render_test(${render_case} 60)
endforeach()

# Rendering that survives being killed, and the gap check before encoding.
foreach(render_case batch_resume batch_resume_parallel gap_check render_frames_range
                    render_frames_signal)
  travoy_render_test(${render_case} 120)
endforeach()

# The several-machines recipe against an sshd of the test's own, as two hosts;
# skipped where sshd cannot start.
travoy_render_test(several_machines 240)

# The Slurm recipe against a one-node Slurm of the test's own (munged,
# slurmctld and slurmd on this machine); skipped where they cannot start.
travoy_render_test(slurm_array 300)

# What `cmake --install` puts in place, and the man page's coverage of the
# help screen.
foreach(install_case installed_files man_page_switches man_page_format man_page_examples)
  add_test(NAME install.${install_case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/render_test.sh ${install_case}
                   $<TARGET_FILE:travoy> ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set_tests_properties(install.${install_case} PROPERTIES LABELS "install" TIMEOUT 60
                                                         SKIP_RETURN_CODE 77)
endforeach()
