# DVD structure reader, title-set analysis and the burner binding.
list(APPEND ENGINE_SOURCES DVDIFOInfo.cpp VTSAnalysis.cpp QzBurner.cpp)
list(APPEND ENGINE_LIBS vcmediacore)
