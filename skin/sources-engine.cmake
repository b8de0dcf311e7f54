# The skin engine: vocabulary, engine and reader, state drawing, animators, slices, control link,
# and the common drawing functions of forms and controls.
list(APPEND SKIN_SOURCES CommonFuncs.cpp SkinTypes.cpp SkinImage.cpp SkinItem.cpp SkinDraw.cpp SkinSlice.cpp
  SkinEngine.cpp SkinAnimator.cpp ControlSkin.cpp)
list(APPEND SKIN_LIBS foundation)
