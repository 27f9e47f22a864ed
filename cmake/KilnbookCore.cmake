# kb_headless_library(<target> LIBS <lib>...)
#   A static library of every *.cpp in the calling folder that knows no widget: the data
#   layer, the rows shared by reports and the core library of each subsystem. It links
#   QtCore and QtSql and other headless libraries only, so a widget header does not even
#   compile in it (the Gui and Widgets include folders are not on its path); configuring
#   fails as well when one of its files names a Gui, Widgets or PrintSupport header by its
#   module path, or when a link line would bring a widget library in.
set(KB_WIDGET_LIBRARIES Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::OpenGL Qt6::Svg)

function(kb_headless_library target)
  cmake_parse_arguments(H "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${H_LIBS} PRIVATE ${H_PRIVATE_LIBS})
  set_property(TARGET ${target} PROPERTY KB_HEADLESS ON)

  foreach(file ${sources} ${headers})
    file(STRINGS ${file} bad REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtPrintSupport|QtOpenGL|QtSvg)/")
    if(bad)
      message(FATAL_ERROR "${file}: ${target} knows no widget, but has: ${bad}")
    endif()
  endforeach()
  foreach(lib ${H_LIBS} ${H_PRIVATE_LIBS})
    if(lib IN_LIST KB_WIDGET_LIBRARIES)
      message(FATAL_ERROR "${target} knows no widget, but links ${lib}")
    endif()
    if(lib MATCHES "^kb_")
      if(NOT TARGET ${lib})
        message(FATAL_ERROR "${target} links ${lib}, which is not defined above it")
      endif()
      get_target_property(headless ${lib} KB_HEADLESS)
      if(NOT headless)
        message(FATAL_ERROR "${target} knows no widget, but links ${lib}, which is not headless")
      endif()
    endif()
  endforeach()
endfunction()
