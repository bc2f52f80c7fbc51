// The start-up handler (completes and stores `handles`, shows the logo) and the output handler
// (gives back the main window's handle).
#include "panel/tavrin2.h"
#include "platform/framework/handles_record.h"
#include "platform/framework/picture_reader.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/file_names.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/number_text.h"

namespace panel {
namespace {

using rt::NumArray;

// Input 0 is the main window and input 2 is `handles`. `handles` is a local copy, so a field set
// here reaches later handlers only through fw::storeHandles.
void openingBody(rt::Invocation& call) {
  rt::Frame frame(kModule, "tavrin2/tavrin2_OpeningFcn", &localTable());
  const NumArray& hObject = call.input(0);
  NumArray handles = call.input(2);

  frame.at(57);
  handles.setField("output", hObject.require());
  frame.at(60);
  // Stored once now, so that the "output" field is on record. It is stored again after the four
  // defaults are added.
  fw::storeHandles(hObject.toDouble(), handles);

  frame.at(70);
  // The run handler reads these four defaults back as the stored fields Fs_, verbosity_, source1_
  // and linlog_.
  handles.setField("Fs_", NumArray::scalar(4096));
  frame.at(71);
  handles.setField("verbosity_", NumArray::text("Low"));
  frame.at(72);
  handles.setField("source1_", NumArray::text("Pink noise bursts"));
  frame.at(73);
  handles.setField("linlog_", NumArray::text("Linear"));
  frame.at(75);
  fw::storeHandles(hObject.toDouble(), handles);

  frame.at(81);
  const NumArray initial_dir = NumArray::text(rt::currentFolder());
  frame.at(82);
  gfx::setProperty(hObject.toDouble(), "Units", "pixels");
  frame.at(83);
  // The logo's path is the current folder joined to "\olvennlogo2.jpg". The picture that is read
  // is kept in the "olvennlogo" field.
  handles.setField(
      "olvennlogo",
      fw::readPicture(rt::joinText({initial_dir, NumArray::text("\\olvennlogo2.jpg")}).toUtf8()));
  frame.at(88);
  gfx::imagePicture(handles.field("olvennlogo"));
  frame.at(89);
  // After the picture is drawn, the control stored under "logo" is hidden.
  gfx::setProperty(handles.field("logo").toDouble(), "Visible", "off");
  frame.at(106);
}

void outputBody(rt::Invocation& call) {
  rt::Frame frame(kModule, "tavrin2/tavrin2_OutputFcn", &localTable());
  frame.at(114);
  // The single result is the "output" field that the opening handler set to the main window's
  // handle.
  call.moreResults = {call.input(2).field("output")};
}

}  // namespace

// The input names follow the order that call.input(0), (1) and (2) read them.
const rt::Declaration openingFcnDeclaration{
    "tavrin2/tavrin2_OpeningFcn",        kModule, -4,         0, 48,
    {"hObject", "eventdata", "handles"}, {},      openingBody};

const rt::Declaration outputFcnDeclaration{
    "tavrin2/tavrin2_OutputFcn",         kModule, 3,         -1, 107,
    {"hObject", "eventdata", "handles"}, {},      outputBody};

}  // namespace panel
