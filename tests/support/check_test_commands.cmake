# Fails when a test starts an X server through xvfb-run, whose choice of a display races with other
# tests and test runs started at the same moment (rumo_xvfb_test gives each test a server of its
# own), starts LibreOffice other than through tests/support/office_read_back.cpp (a profile of its
# own and a time-out), or saves pictures to a fixed folder, where test runs at the same time meet
# (tests/support/shot_folder.h). Comment lines are not looked at.
#   cmake -DSOURCE_DIR=<repository> -P check_test_commands.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(faults "")
file(GLOB_RECURSE scripts ${SOURCE_DIR}/tests/*CMakeLists.txt ${SOURCE_DIR}/tests/*.cmake
     ${SOURCE_DIR}/tests/*.sh ${SOURCE_DIR}/tests/*.py ${SOURCE_DIR}/scripts/*.sh)
list(FILTER scripts EXCLUDE REGEX "/tests/support/check_test_commands\\.cmake$")
foreach(file IN LISTS scripts)
  file(STRINGS ${file} lines REGEX "xvfb-run|screenshots")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#")
      continue()
    elseif(line MATCHES "xvfb-run")
      string(APPEND faults "\n  ${file}: ${line}\n    (register the test with rumo_xvfb_test)")
    else()
      string(APPEND faults "\n  ${file}: ${line}\n    (save pictures with test::shot_path)")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
foreach(file IN LISTS sources)
  if(file MATCHES "/tests/support/office_read_back\\.cpp$")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "--convert-to|UserInstallation|RUMO_SCREENSHOT_DIR")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//")
      continue()
    elseif(line MATCHES "RUMO_SCREENSHOT_DIR")
      string(APPEND faults "\n  ${file}: ${line}\n    (save pictures with test::shot_path)")
    else()
      string(APPEND faults "\n  ${file}: ${line}\n    (convert with test::office_convert)")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Tests that start Xvfb or LibreOffice or save pictures on their own:${faults}")
endif()
message(STATUS "Every X server, LibreOffice and picture of the tests goes through the shared helpers")
