# Pads the built stub with zero bytes to its fixed size; fails when the program is too big to
# leave the room the lock tool writes into.
file(SIZE ${STUB} size)
if(size GREATER ROOM)
  message(FATAL_ERROR "lock stub ${STUB} is ${size} bytes; it must end by byte ${ROOM} (the padded size is ${PADDED})")
endif()
execute_process(COMMAND truncate -s ${PADDED} ${STUB} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not pad ${STUB} to ${PADDED} bytes")
endif()
