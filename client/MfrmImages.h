/* Bitmap resource ids of the welcome animation (read by the resource
   compiler too, so plain defines only). */
#pragma once

#define MFRM_IMAGE_SCENE 201
#define MFRM_IMAGE_COMPUTER 202
#define MFRM_IMAGE_COMPUTER_MASK 203
