# Keys and masks of the game library, readable in one place. Data files must be built with the same
# data key; the runner and edt accept --key to override it.
set(PLATFORMER_DATA_KEY "Vk3pQ9wLz7Rb2mXt" CACHE STRING "16-character key of the encoded data files")
set(PLATFORMER_SETTINGS_KEY "cF4nW8sJq2YdH" CACHE STRING "13-character key of the settings store")
set(PLATFORMER_INT_MASK "0x5A3C" CACHE STRING "16-bit mask of the amounts held in memory")

string(LENGTH "${PLATFORMER_DATA_KEY}" _len)
if(NOT _len EQUAL 16 OR NOT PLATFORMER_DATA_KEY MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "PLATFORMER_DATA_KEY must be 16 letters or digits")
endif()
string(LENGTH "${PLATFORMER_SETTINGS_KEY}" _len)
if(NOT _len EQUAL 13 OR NOT PLATFORMER_SETTINGS_KEY MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "PLATFORMER_SETTINGS_KEY must be 13 letters or digits")
endif()
if(NOT PLATFORMER_INT_MASK MATCHES "^0x[0-9A-Fa-f]+$")
  message(FATAL_ERROR "PLATFORMER_INT_MASK must be a hexadecimal number")
endif()

list(APPEND PLATFORMER_GAME_DEFINITIONS PLATFORMER_DATA_KEY="${PLATFORMER_DATA_KEY}"
     PLATFORMER_SETTINGS_KEY="${PLATFORMER_SETTINGS_KEY}" PLATFORMER_INT_MASK=${PLATFORMER_INT_MASK})
