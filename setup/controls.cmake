# The skinned controls of the setup wizard.
add_library(setupcontrols STATIC BitmapEx.cpp BmpBtnCtrl.cpp Label.cpp)
target_link_libraries(setupcontrols PUBLIC mfc shell32)
