# In-process API hooking: detours and import-slot patching (Zydis decodes the 64-bit set).
list(APPEND SKIN_SOURCES ApiHook.cpp CodeMemory.cpp InstructionLength.cpp)
find_library(ZYDIS_LIBRARY Zydis REQUIRED)
list(APPEND SKIN_LIBS ${ZYDIS_LIBRARY} ${CMAKE_DL_LIBS})
# Skinned non-client scroll bars over the hooks.
list(APPEND SKIN_SOURCES SkinControl.cpp NCScrollBar.cpp)
# Self-drawn and skinned forms with their caption buttons.
list(APPEND SKIN_SOURCES CaptionButton.cpp BaseForm.cpp FormBehaviours.cpp SkinForm.cpp FSHintWindow.cpp)
