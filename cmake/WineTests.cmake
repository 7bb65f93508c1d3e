# The fixture test of the cross build: makes the Wine prefix (cmake/wine-run.sh) before the
# first test binary starts, so that no test spends its time limit on it.
function(quarnel_add_wine_prefix_test)
  add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
endfunction()

# Makes a test wait for the fixture.
function(quarnel_wine_test test)
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

# A test that every program of the cross build is one static PE32 image (cmake/check-pe32.sh),
# and one of the size and the imports of the launcher stub (cmake/check-launcher-size.sh).
# Called at the end of the top-level folder, when every program target is known.
function(quarnel_add_static_programs_test)
  set(programs)
  foreach(dir IN ITEMS ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools
                       ${PROJECT_SOURCE_DIR}/launcher ${PROJECT_SOURCE_DIR})
    if(IS_DIRECTORY ${dir})
      get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
          list(APPEND programs $<TARGET_FILE:${target}>)
        endif()
      endforeach()
    endif()
  endforeach()
  if(programs)
    add_test(NAME win32_static_programs
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-pe32.sh ${CMAKE_OBJDUMP} ${programs})
  endif()
  # The launcher stub stays small, is large-address-aware, imports from the system's KERNEL32,
  # msvcrt, USER32 and GDI32 only, and links no part of the exception runtime
  # (cmake/check-launcher-size.sh, which reads the link map). The ceiling is a little above its
  # size with the win32 thread model, std::string in its own objects, link-time optimisation, no
  # compressor and no exceptions (46,592 bytes with GCC 12; 47,616 with the window scaled to the
  # screen's pixels per inch; 54,272 with the extraction's folder memo; 60,416 with the LZH
  # decoder compiled for speed): the exception runtime (about 45 KB), the compressors (about
  # 5 KB), winpthread or libstdc++'s string instantiations again would go over it.
  if(TARGET pre-setup-stub)
    add_test(NAME win32_launcher_size
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-launcher-size.sh ${CMAKE_OBJDUMP} 61440
                     $<TARGET_FILE:pre-setup-stub> $<TARGET_FILE:pre-setup-stub>.map)
  endif()
endfunction()
