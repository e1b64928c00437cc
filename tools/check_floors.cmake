# Fails on an include that runs up a floor: each folder may use the folders
# below it, never one above; sim/ uses only the line helpers of link/, and
# only app/ starts the simulated bench, through its public header.
#   cmake -DROOT=<source tree> -P tools/check_floors.cmake
# Tests and benchmarks may include anything and are not checked.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_floors.cmake")
endif()

# Folder: what its quoted includes may name (a folder, or one header).
# The subsystems share a floor; among them a later one may use an earlier
# one (the order in which they build on each other), never the reverse.
set(allowed_link       link/)
set(allowed_widgets    widgets/ link/)
# The records know no window: above widgets/ on the floors, they use only
# link/.
set(allowed_records    records/ link/)
set(allowed_connection connection/ records/ widgets/ link/)
set(allowed_hart       hart/ connection/ records/ widgets/ link/)
set(allowed_echo       echo/ connection/ records/ widgets/ link/)
# The echo analysis works on curves as echo/ holds and frames them; what
# it records goes through records/.
set(allowed_analysis   analysis/ echo/ connection/ records/ widgets/ link/)
set(allowed_reports    reports/ analysis/ echo/ connection/ records/ widgets/ link/)
# Datasets share the reports' floor: they write through the connection and
# the HART master, and the procedures apply a recipe's dataset.
set(allowed_datasets   datasets/ hart/ analysis/ echo/ connection/ records/ widgets/ link/)
set(allowed_procedures procedures/ datasets/ reports/ analysis/ echo/ connection/ records/ widgets/ link/)
set(allowed_app        app/ procedures/ datasets/ reports/ analysis/ echo/ hart/ connection/ records/ widgets/ link/
                       sim/simulated_bench.h)
set(allowed_sim        sim/ link/crc16.h link/enum_lists.h link/live_readings.h
                       link/port_names.h link/register_map.h)
set(allowed_tools      tools/ widgets/ link/)
set(checked_folders link widgets records connection hart echo analysis reports datasets procedures app sim tools)
set(known_folders ${checked_folders} tests bench)

set(violations "")
foreach(folder IN LISTS checked_folders)
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.cc)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(NOT included MATCHES "/" OR NOT top IN_LIST known_folders)
        continue()  # a header beside the source, or a library's
      endif()
      set(ok FALSE)
      foreach(prefix IN LISTS allowed_${folder})
        string(LENGTH "${prefix}" length)
        string(SUBSTRING "${included}" 0 ${length} head)
        if(head STREQUAL prefix)
          set(ok TRUE)
          break()
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND violations "  ${source}: #include \"${included}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that run up a floor or out of the allowed set:\n${violations}")
endif()
message(STATUS "floors: every include stays on its floor or below")
