# Pictures: blending, bitmap utilities, the picture classes, animation, quantizer, formats.
list(APPEND SKIN_SOURCES ARGBBlend.cpp ImageFormats.cpp Quantizer.cpp GPGraphic.cpp GPAnimator.cpp BitmapUtils.cpp)
list(APPEND SKIN_LIBS vcl gdiplus gdi win rtl)
