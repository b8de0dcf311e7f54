# The preview player binding.
list(APPEND ENGINE_SOURCES MediaPlayer.cpp WindowNoSaver.cpp)
list(APPEND ENGINE_LIBS foundation vcmediacore win)
