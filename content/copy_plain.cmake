# Copies the files of SRC to OUT that need no encoding (used only while the edt tool is absent).
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f ${files})
  if(NOT f MATCHES "\\.edt\\.json$")
    get_filename_component(dir ${OUT}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${f} ${OUT}/${f} ONLY_IF_DIFFERENT)
  endif()
endforeach()
