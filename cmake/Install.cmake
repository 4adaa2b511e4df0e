# Installation: the program, the headers, the library, a CMake package
# (find_package(solveurs 1.0 CONFIG) then solveurs::solveurs), a pkg-config
# file and the man page.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS solveurs_programme solveurs_resoudre RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS solveurs EXPORT solveursTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS solveurs_lapack solveurs_lapack_static EXPORT solveursTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/solveurs DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES docs/solveurs_lapack.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
install(FILES docs/solveurs.1 docs/solveurs-resoudre.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/API.md docs/distribue.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY Matrices DESTINATION ${CMAKE_INSTALL_DATADIR}/solveurs)

set(SOLVEURS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/solveurs)
# libsolveurs_lapack.a is always there, static.
if(OpenMP_CXX_FOUND)
  set(SOLVEURS_STATIQUE_OPENMP TRUE)
else()
  set(SOLVEURS_STATIQUE_OPENMP FALSE)
endif()
install(EXPORT solveursTargets NAMESPACE solveurs:: DESTINATION ${SOLVEURS_CMAKE_DIR})
configure_package_config_file(cmake/solveursConfig.cmake.in
  ${PROJECT_BINARY_DIR}/solveursConfig.cmake INSTALL_DESTINATION ${SOLVEURS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/solveursConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/solveursConfig.cmake ${PROJECT_BINARY_DIR}/solveursConfigVersion.cmake
  DESTINATION ${SOLVEURS_CMAKE_DIR})

# The library is C++ inside: a static one brings the C++ runtime and the
# maths library in its link flags; a shared one records them itself.
# The OpenMP runtime (libgomp with gcc) goes with them.
set(_omp "")
if(OpenMP_CXX_FOUND)
  foreach(l ${OpenMP_CXX_LIB_NAMES})
    string(APPEND _omp " -l${l}")
  endforeach()
endif()
if(BUILD_SHARED_LIBS)
  set(SOLVEURS_PC_LIBS "")
  set(SOLVEURS_PC_LIBS_PRIVATE "-lstdc++ -lm${_omp}")
else()
  set(SOLVEURS_PC_LIBS "-lstdc++ -lm${_omp}")
  set(SOLVEURS_PC_LIBS_PRIVATE "")
endif()
configure_file(cmake/solveurs.pc.in ${PROJECT_BINARY_DIR}/solveurs.pc @ONLY)
set(SOLVEURS_PC_OMP "${_omp}")
configure_file(cmake/solveurs_lapack.pc.in ${PROJECT_BINARY_DIR}/solveurs_lapack.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/solveurs.pc ${PROJECT_BINARY_DIR}/solveurs_lapack.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
