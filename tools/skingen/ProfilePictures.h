#pragma once
struct TImage;
void ProfilePictures(TImage& im); // ProfilePictures.png, 384 x 112
void ProfileButtons(TImage& im);  // ProfileButtons.png, 80 x 80
