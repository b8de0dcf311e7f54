# Graphics classes: colours, fonts, pens, brushes, canvases, bitmaps, icons, pictures.
list(APPEND VCL_SOURCES Graphics.cpp)
list(APPEND VCL_LIBS gdi gdiplus)
