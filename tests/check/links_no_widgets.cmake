# Fails when the checker was linked with a widgets library, used or not: MAP is the linker's map
# of its link, which lists every file the link was given (--as-needed only leaves the unused
# ones out of the program, where they can no longer be seen), and PROGRAM is the program, whose
# libraries at run time, with theirs, must not bring one in either.
file(STRINGS ${MAP} loaded REGEX "^LOAD ")
# A map that names no library is not a map of GNU ld's that this can read: it proves nothing.
if(NOT loaded MATCHES "/libQt6Gui\\.so")
  message(FATAL_ERROR "${MAP} lists no LOAD of libQt6Gui.so: not a map of GNU ld's of the checker's link")
endif()
list(FILTER loaded INCLUDE REGEX "Qt6Widgets")
if(loaded)
  list(JOIN loaded "\n  " loaded)
  message(FATAL_ERROR "the checker's link was given the widgets library:\n  ${loaded}")
endif()
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT libraries MATCHES "libQt6Gui")
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status}):\n${libraries}")
endif()
if(libraries MATCHES "[^\n]*Qt6Widgets[^\n]*")
  message(FATAL_ERROR "the checker loads the widgets library at run time:\n${CMAKE_MATCH_0}")
endif()
