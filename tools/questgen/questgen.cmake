# Turns the quest table of content/gameservice (tab-separated) into the property list the local
# game service reads: cmake -DSOURCE=<tsv> -DOUTPUT=<plist> -P questgen.cmake
# The same table always gives the same bytes.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT OUTPUT)
  message(FATAL_ERROR "questgen: SOURCE and OUTPUT are required")
endif()

function(xml_escape text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS "${SOURCE}" lines ENCODING UTF-8)
set(body "")
set(ids "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 6)
    message(FATAL_ERROR "questgen: ${SOURCE}:${number}: 6 fields expected, ${count} found")
  endif()
  list(GET fields 0 id)
  list(GET fields 1 name)
  list(GET fields 2 description)
  list(GET fields 3 event)
  list(GET fields 4 target)
  list(GET fields 5 gold)
  if(id STREQUAL "" OR event STREQUAL "" OR id IN_LIST ids)
    message(FATAL_ERROR "questgen: ${SOURCE}:${number}: a quest needs its own id and an event id")
  endif()
  if(NOT target MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "questgen: ${SOURCE}:${number}: the target count must be a whole number from 1")
  endif()
  if(NOT gold MATCHES "^[1-9][0-9]*$" OR gold GREATER 1499)
    message(FATAL_ERROR "questgen: ${SOURCE}:${number}: the gold reward must lie between 1 and 1499")
  endif()
  list(APPEND ids "${id}")
  xml_escape("${id}" id)
  xml_escape("${name}" name)
  xml_escape("${description}" description)
  xml_escape("${event}" event)
  string(APPEND body "\t\t<dict>\n"
         "\t\t\t<key>id</key><string>${id}</string>\n"
         "\t\t\t<key>name</key><string>${name}</string>\n"
         "\t\t\t<key>description</key><string>${description}</string>\n"
         "\t\t\t<key>event</key><string>${event}</string>\n"
         "\t\t\t<key>target</key><string>${target}</string>\n"
         "\t\t\t<key>reward</key><string>version:1\ngoldReward:${gold}</string>\n"
         "\t\t</dict>\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
     "<plist version=\"1.0\">\n<dict>\n\t<key>quests</key>\n\t<array>\n${body}\t</array>\n</dict>\n</plist>\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
