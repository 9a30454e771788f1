# The picture loader's sources, relative to src/: one list for the game's library and the fuzz
# target, so that a new kind's reader is added once.
set(OLVENNA_PICTURE_SOURCES
  presentation/picture.cpp
  presentation/decoding.cpp
  presentation/Input.cpp
  presentation/BoxFilter.cpp
  presentation/gif.cpp
  presentation/bmp.cpp
  presentation/ico.cpp
)
