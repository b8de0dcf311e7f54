# Graphics classes: colours, fonts, pens, brushes, canvases, bitmaps, icons, pictures.
list(APPEND VCL_SOURCES GraphicsObjects.cpp Canvas.cpp Graphic.cpp Bitmap.cpp Icon.cpp Picture.cpp)
list(APPEND VCL_LIBS gdi gdiplus)
