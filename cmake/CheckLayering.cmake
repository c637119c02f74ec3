# cmake -DROOT=<tree> -P CheckLayering.cmake: fails when a file of a lower layer includes a
# header of a higher one. ROOT is a folder holding src/ (the repository, or a test fixture).
#
# Each rule: a folder below src/, then the include prefixes none of its files may use.
set(rules
  "platform|appserver/,module/,menu/,suite/,tolvo/"
  "platform/rtl|platform/remote/,platform/db/,platform/connection/,platform/ui/,platform/dbctrls/,platform/report/,platform/office/,platform/mail/,platform/soap/"
  "platform/remote|platform/db/,platform/connection/,platform/ui/,platform/dbctrls/,platform/report/"
  "platform/db|platform/connection/,platform/ui/,platform/dbctrls/,platform/report/"
  "platform/connection|platform/ui/,platform/dbctrls/,platform/report/"
  "platform/office|platform/ui/,platform/dbctrls/,platform/report/"
  "platform/mail|platform/ui/,platform/dbctrls/,platform/report/"
  "platform/soap|platform/ui/,platform/dbctrls/,platform/report/"
  "platform/ui|platform/db/,platform/dbctrls/,platform/report/"
  "appserver|module/,menu/,suite/,tolvo/,platform/ui/,platform/dbctrls/,platform/report/"
  "suite|module/,menu/,appserver/"
  "menu|module/")

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT is not set")
endif()
set(violations 0)
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  file(GLOB_RECURSE files ${ROOT}/src/${folder}/*.h ${ROOT}/src/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      foreach(prefix ${forbidden})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          file(RELATIVE_PATH shown ${ROOT} ${file})
          message("${shown}: includes ${header}: src/${folder} must not include ${prefix}")
          math(EXPR violations "${violations} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layering")
endif()
