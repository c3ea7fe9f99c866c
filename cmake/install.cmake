# `cmake --install`: the library (static and shared), the public headers, the programs, the
# dictionary under share/tavrin/dic, a CMake package (find_package(tavrin) gives tavrin::tavrin
# and tavrin::tavrin_shared) and tavrin.pc for pkg-config.
include(CMakePackageConfigHelpers)

install(TARGETS tavrin_core tavrin_shared EXPORT tavrinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tavrin DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(TARGET tavrin)
  install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tavrin-gui)
  install(TARGETS tavrin-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The window's entry in desktop menus, and its icon.
  install(FILES ${PROJECT_SOURCE_DIR}/gui/desktop/tavrin-gui.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/gui/desktop/tavrin-gui.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
if(TARGET tavrin_dic)
  install(FILES ${TAVRIN_DIC_OUT}/m.dat ${TAVRIN_DIC_OUT}/key.dat ${TAVRIN_DIC_OUT}/freq.dat
    ${TAVRIN_DIC_OUT}/lookup.dat ${TAVRIN_DIC_OUT}/words.txt ${TAVRIN_DIC_OUT}/words.dat
    ${TAVRIN_DIC_OUT}/chars.dat ${TAVRIN_DIC_OUT}/dic.txt
    ${TAVRIN_DIC_OUT}/tags.txt ${TAVRIN_DIC_OUT}/pos_model.txt ${TAVRIN_DIC_OUT}/idf.txt
    DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrin/dic)
endif()
# A common stop-word list that a user may choose (--stop-words, the engines' settings); no
# default uses it.
install(FILES ${PROJECT_SOURCE_DIR}/share/stop-words.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrin)

set(tavrin_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tavrin)
install(EXPORT tavrinTargets NAMESPACE tavrin:: DESTINATION ${tavrin_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavrinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavrinConfig.cmake INSTALL_DESTINATION ${tavrin_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavrinConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavrinConfig.cmake ${PROJECT_BINARY_DIR}/tavrinConfigVersion.cmake
  DESTINATION ${tavrin_cmake_dir})

# The prefix as a path relative to the .pc file, so that a moved installation still works.
file(RELATIVE_PATH tavrin_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavrin.pc.in ${PROJECT_BINARY_DIR}/tavrin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavrin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
