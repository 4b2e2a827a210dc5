# Configures a small project per case with the project's own kv_add_subsystem and
# kv_check_subsystem_order, and checks that the configure fails naming the circle, or passes when there
# is none. A case is "name|libraries|circle": each library is <name>:<kind>=<dependencies> with kind
#   sub    kv_add_subsystem(<name> DEPS ...) over a folder with a source file (a static library)
#   empty  kv_add_subsystem(<name> DEPS ...) over a folder without code yet
#   lib    a static library of its own linking its dependencies privately (as the clients library does)
# and the libraries are checked in the order given; the circle is the message's text, empty when the
# configure must pass.
# Usage: cmake -DKV_TOP=<source tree> -DKV_WORK=<scratch folder> -P subsystem_order.cmake
cmake_minimum_required(VERSION 3.25)

set(cases
  "downwards|clients:lib=report report:sub= products:sub=clients pricing:sub=products,clients passes:sub=pricing,products,clients buffet:sub=pricing,products reception:empty=passes,buffet|"
  "outside libraries|passes:sub=m,pthread buffet:lib=m,passes|"
  "two sales|products:sub= passes:sub=products,buffet buffet:sub=products,passes|passes -> buffet -> passes"
  "itself|products:sub=products|products -> products"
  "through a private link|cashdesk:sub=clients reception:sub=cashdesk clients:lib=reception|cashdesk -> clients -> reception -> cashdesk"
  "empty library|bookings:empty=reception reception:sub=bookings|bookings -> reception -> bookings"
  "late in the list|report:sub= clients:sub=report statistics:sub=invoicing invoicing:empty=admin admin:sub=statistics,clients|statistics -> invoicing -> admin -> statistics"
)

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 libs)
  list(LENGTH parts n)
  set(circle "")
  if(n GREATER 2)
    list(GET parts 2 circle)
  endif()

  string(MAKE_C_IDENTIFIER "${name}" dir)
  set(src ${KV_WORK}/${dir}/src)
  file(REMOVE_RECURSE ${KV_WORK}/${dir})
  set(top "cmake_minimum_required(VERSION 3.25)\nproject(order LANGUAGES CXX)\n")
  string(APPEND top "include(${KV_TOP}/cmake/Kelvorat.cmake)\nadd_library(core INTERFACE)\n")
  string(REPLACE " " ";" libs "${libs}")
  set(names)
  foreach(lib IN LISTS libs)
    string(REGEX MATCH "^([a-z]+):([a-z]+)=(.*)$" _ "${lib}")
    set(lname ${CMAKE_MATCH_1})
    set(kind ${CMAKE_MATCH_2})
    string(REPLACE "," " " deps "${CMAKE_MATCH_3}")
    list(APPEND names ${lname})
    file(MAKE_DIRECTORY ${src}/${lname})
    if(kind STREQUAL "lib")
      file(WRITE ${src}/${lname}/${lname}.cpp "void ${lname}_f() {}\n")
      file(WRITE ${src}/${lname}/CMakeLists.txt
           "add_library(${lname} STATIC ${lname}.cpp)\ntarget_link_libraries(${lname} PUBLIC core PRIVATE ${deps})\n")
    else()
      if(kind STREQUAL "sub")
        file(WRITE ${src}/${lname}/${lname}.cpp "void ${lname}_f() {}\n")
      endif()
      file(WRITE ${src}/${lname}/CMakeLists.txt "kv_add_subsystem(${lname} DEPS ${deps})\n")
    endif()
    string(APPEND top "add_subdirectory(${lname})\n")
  endforeach()
  list(JOIN names " " nametext)
  string(APPEND top "kv_check_subsystem_order(${nametext})\n")
  file(WRITE ${src}/CMakeLists.txt "${top}")

  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${KV_WORK}/${dir}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
  if(circle STREQUAL "")
    if(NOT rc EQUAL 0)
      message("FAIL ${name}: the configure failed without a circle:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    if(rc EQUAL 0)
      message("FAIL ${name}: the configure passed over ${circle}")
      math(EXPR failures "${failures} + 1")
    else()
      string(FIND "${said}" "depend on each other in a circle: ${circle}." at)
      if(at EQUAL -1)
        message("FAIL ${name}: expected the circle ${circle}, the configure said: ${said}")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endif()
  message("checked: ${name}")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the subsystem order check failed")
endif()
