# Flags shared by every target of the project.

# Numbers must not depend on the CPU: no fused multiply-add contraction anywhere.
add_compile_options(-ffp-contract=off)

if(TRAVOY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors for the project's own code (linked privately, so tests and
# benchmarks get them too, but third-party headers included as system headers do not).
add_library(travoy_warnings INTERFACE)
target_compile_options(travoy_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wdouble-promotion -Wformat=2 -Werror)
