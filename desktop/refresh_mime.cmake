# Run by `cmake --install`: rebuilds the MIME database that quintarra.xml was installed into,
# or says why it did not. A staged install (a package being built) leaves that to the package
# manager, whose shared-mime-info trigger rebuilds the system's database.
set(why "so that PLY, COLLADA, FBX and OFF files are known")
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "MIME database: not rebuilt in a staged install (the package manager does)")
elseif(NOT UPDATE_MIME_DATABASE)
  message(STATUS "MIME database: update-mime-database is not installed; once it is, run "
                 "'update-mime-database ${QUINTARRA_MIME_DIR}' ${why}")
else()
  execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${QUINTARRA_MIME_DIR} RESULT_VARIABLE failed)
  if(failed)
    message(STATUS "MIME database: 'update-mime-database ${QUINTARRA_MIME_DIR}' failed; run it "
                   "again ${why}")
  else()
    message(STATUS "MIME database: rebuilt in ${QUINTARRA_MIME_DIR}")
  endif()
endif()
