# Media library bindings: loading, decoders, processors, encoders, bitmaps and text.
list(APPEND ENGINE_SOURCES
  MediaLibs.cpp MediaTables.cpp MediaDecoders.cpp MediaProcessors.cpp MediaEncoders.cpp DibImage.cpp)
list(APPEND ENGINE_LIBS foundation vcmediacore)
