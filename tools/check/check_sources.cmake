# The checker's sources, relative to tools/check: one list for its library and the fuzz target,
# so that a new file of the checker is added once.
set(OLVENNA_CHECK_SOURCES
  Checker.cpp
  EditorPlaces.cpp
  Finding.cpp
  Report.cpp
  ScenarioCheck.cpp
  WarningCatcher.cpp
  wording.cpp
)
