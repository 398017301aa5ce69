# A static library whose objects register themselves from a namespace-scope
# initialiser (classes in COM's class table, a provider in ADO's): NAME links
# its archive, NAME_archive, whole, so that every program that links NAME keeps
# the registering objects. The archive takes the library's settings.
function(add_self_registering_library name)
  add_library(${name}_archive STATIC ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
endfunction()
