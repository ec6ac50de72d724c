# Tests against the real renderer: POV-Ray renders, at tiny sizes, what the
# built travoy writes; and what `cmake --install` puts in place. Each file of
# cases below has one function per case and sources the shared setup and
# helpers of tests/render_lib.sh.

# travoy_shell_tests(GROUP FILE TIMEOUT CASE...): each CASE of tests/FILE as
# the test GROUP.CASE, labelled GROUP and given TIMEOUT seconds; exit status
# 77 (a tool it needs cannot run here) counts as skipped.
function(travoy_shell_tests group file timeout)
  foreach(case ${ARGN})
    add_test(NAME ${group}.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${case} $<TARGET_FILE:travoy>
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(${group}.${case} PROPERTIES LABELS ${group} TIMEOUT ${timeout}
                                                     SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

# Frame scripts: the bundled examples, camera blocks of every layout, the
# spacing and aiming options, the test scene.
travoy_shell_tests(
  render render_frames.sh 60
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
  test_scene)

# Batch files run by sh, xargs and GNU parallel; and rendering that survives
# being killed.
travoy_shell_tests(render render_batch.sh 60 batch_file batch_xargs batch_parallel
                   batch_dash_name)
travoy_shell_tests(render render_batch.sh 120 batch_resume batch_resume_parallel)

# POV-Ray animations, frame for frame as the frame scripts; the orientation
# options against POV-Ray's sky.
travoy_shell_tests(
  render render_animation.sh 60
  animation_open_path
  animation_closed_path
  animation_even_ahead
  animation_range
  animation_template_layouts
  animation_longest_name
  level_climb
  animation_level_bank)

# render-frames.sh and the gap check before encoding (check-frames.sh).
travoy_shell_tests(render render_scripts.sh 60 render_frames_names render_frames_missing_picture
                   render_frames_work_dir scripts_usage)
travoy_shell_tests(render render_scripts.sh 120 gap_check render_frames_range
                   render_frames_signal)

# --steady: a distant marker moves gently across a steadied hairpin's pictures.
travoy_shell_tests(render render_steady.sh 60 steady_hairpin)

# The report's gnuplot script.
travoy_shell_tests(render render_report.sh 60 report_plot report_plot_without_extent)

# The several-machines recipe against an sshd of the test's own, as two hosts;
# skipped where sshd cannot start.
travoy_shell_tests(render render_machines.sh 240 several_machines)

# The Slurm recipe against a one-node Slurm of the test's own (munged,
# slurmctld and slurmd on this machine); skipped where they cannot start.
travoy_shell_tests(render render_slurm.sh 300 slurm_array slurm_submissions)

# What `cmake --install` puts in place, and the man page's coverage of the
# help screen.
travoy_shell_tests(install install_test.sh 60 installed_files man_page_switches man_page_format
                   man_page_examples)

# The quick look (examples/quick-look.sh): contact sheet and preview video
# against direct renders, its routes, interruption, failures and refusals.
travoy_shell_tests(
  render render_quicklook.sh 120
  quick_look_sheet_and_video
  quick_look_frame_choice
  quick_look_routes
  quick_look_interrupted
  quick_look_povray_failure
  quick_look_refusals)

# The exported cameras in the glTF-Validator, Blender and POV-Ray; skipped
# where node or Blender cannot start.
travoy_shell_tests(render render_export.sh 300 export_validator export_blender export_render)

# Keyed camera settings: the dolly zoom, focal blur that follows the subject,
# a keyed angle as the angle typed in, the animation of keyed settings.
travoy_shell_tests(render render_keyed.sh 60 dolly_zoom focus keyed_angle_typed keyed_animation)
