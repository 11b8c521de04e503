# The release's time: every file of every package carries it, so that the same sources give the
# same bytes whenever and wherever they are built (SOURCE_DATE_EPOCH, when set, takes its place).
# It moves with the version. `cmake -P` on this file prints it, for .ci/release.
set(ADDRPEEK_RELEASE_EPOCH 1797336000)
if(CMAKE_SCRIPT_MODE_FILE)
  message(${ADDRPEEK_RELEASE_EPOCH})
endif()
