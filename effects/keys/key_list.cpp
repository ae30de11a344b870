#include "effects/keys/key_list.h"

#include "foundation/wide_string.h"

void cKeyTrack::SetTime(double time, bool evaluate) {  }
int32_t cKeyTrack::AddKey() { return 0; }
int32_t cKeyTrack::OffsetSelectedKeys(const cKeyArgs& delta) { return 0; }
int32_t cKeyTrack::DeleteSelectedKeys() { return 0; }
int32_t cKeyTrack::DeleteKeyAt(int32_t index) { return 0; }
int32_t cKeyTrack::SetValueArgs(const cKeyArgs& value) { return 0; }
int32_t cKeyTrack::SetValue(const cKeyArgs& value) { return 0; }
int32_t cKeyTrack::SetKeyTangent(int32_t index, int32_t side, const double vector[3]) { return 0; }
void cKeyTrack::EvaluateAt(double time, cKeyArgs* out) {  }
void cKeyTrack::EvaluateBlockAt(double time, cKeyValue* out) {  }
void cKeyTrack::Destroy() {  }
void cKeyList::Destroy(cKeyList* list) {  }
bool cKeyList::LoadTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id) { return false; }
bool cKeyList::SaveTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id) { return false; }
int32_t cKeyList::CreateTrack(int32_t id, const char* trackName, int32_t keyType, const cKeyArgs& initial) { return 0; }
void cKeyList::RemoveTrack(int32_t id) {  }
void cKeyList::RenameTrack(int32_t id, const char* trackName) {  }
void cKeyList::DeleteAllKeys(int32_t id) {  }
double cKeyList::SetTime(double time, bool evaluate) { return 0; }
int32_t cKeyList::AddKey(int32_t id) { return 0; }
int32_t cKeyList::SetTrackValue(int32_t id, const cKeyArgs& value) { return 0; }
int32_t cKeyList::SetTrackValueArgs(int32_t id, const cKeyArgs& value) { return 0; }
int32_t cKeyList::SetPointComponents(int32_t id, uint32_t mask, double x, double y, double z) { return 0; }
int32_t cKeyList::SetSelectedPointComponents(int32_t id, uint32_t mask, double x, double y, double z) { return 0; }
int32_t cKeyList::GetTrackValue(int32_t id, cKeyArgs* out) { return 0; }
int32_t cKeyList::EvaluateTrack(int32_t id, double time, cKeyArgs* out) { return 0; }
int32_t cKeyList::ShiftKeys(int32_t id, double offset) { return 0; }
int32_t cKeyList::MoveKey(int32_t id, int32_t index, double time) { return 0; }
int32_t cKeyList::ShiftSelectedKeys(int32_t id, double offset) { return 0; }
int32_t cKeyList::SaveAll(tConfigFileHandle profile, const cWString& section) { return 0; }
int32_t cKeyList::LoadAll(tConfigFileHandle profile, const cWString& section) { return 0; }
void cKeyList::RemoveKeyEntries(tConfigFileHandle profile, const cWString& section) {  }
cKeyList* cKeyList::CopySelectedKeys() { return nullptr; }
int32_t cKeyList::PasteKeys(cKeyList* source) { return 0; }
uint32_t cKeyList::BeginChange() { return 0; }
uint32_t cKeyList::EndChange() { return 0; }
int32_t cKeyList::OffsetSelectedKeys(int32_t id, const cKeyArgs& delta) { return 0; }
int32_t cKeyList::DeleteSelectedKeys(int32_t id) { return 0; }
int32_t cKeyList::DeleteKeyAt(int32_t id, int32_t index) { return 0; }
int32_t cKeyList::SetKeyTangent(int32_t id, int32_t index, int32_t side, const double vector[3]) { return 0; }
void cKeyList::GetKeyTangent(double out[3], int32_t id, int32_t index, int32_t side) {  }
int32_t cKeyList::SetCurrentKeyTangent(int32_t id, int32_t side, const double vector[3]) { return 0; }
cKeyList* cKeyList::Clone() { return nullptr; }
int32_t cKeyList::KeyCount(int32_t id) { return 0; }
double cKeyList::KeyTime(int32_t id, int32_t index) { return 0; }
double cKeyList::LastKeyTime(int32_t id) { return 0; }
double cKeyList::FirstKeyTime(int32_t id) { return 0; }
cKeyTrack* cKeyList::FindTrack(int32_t id) { return nullptr; }
int32_t cKeyList::SelectCurrentKey(int32_t id, int32_t selected) { return 0; }
int32_t cKeyList::SelectKey(int32_t id, int32_t index, int32_t selected) { return 0; }
int32_t cKeyList::IsKeySelected(int32_t id, int32_t index) { return 0; }
int32_t cKeyList::HasSelectedKeys(int32_t id) { return 0; }
uint32_t cKeyList::SelectionAround(int32_t id, double time) { return 0; }
int32_t cKeyList::TrackIdAt(int32_t index) { return 0; }
const char* cKeyList::TrackName(int32_t id) { return nullptr; }
int32_t cKeyList::IsEmpty(int32_t id) { return 0; }
int32_t cKeyList::HasCurrentKey(int32_t id) { return 0; }
int32_t cKeyList::SetInterpolation(int32_t id, uint32_t mode) { return 0; }
int32_t cKeyList::SetKeyInterpolation(int32_t id, int32_t index, uint32_t mode) { return 0; }
uint32_t cKeyList::GetInterpolation(int32_t id) { return 0; }
uint32_t cKeyList::KeyInterpolation(int32_t id, int32_t index) { return 0; }
void cKeyList::ScaleKeyTimes(int32_t id, double origin, double factor) {  }
void cKeyList::ReverseSelectedKeys(int32_t id) {  }
int32_t cKeyList::CopyTrackKeys(cKeyList* source, int32_t sourceId, int32_t targetId) { return 0; }
int32_t cKeyList::ForEachKey(int32_t id, tKeyVisitor visitor, void* userData, bool reverse) { return 0; }
void cKeyList::Interpolate(const cKeyTrack* track, const cKey* a, const cKey* b, cKeyValue* out, double time) {  }
void cKeyList::NotifyChange(int32_t id) {  }
void cKeyList::NotifyTime() {  }
void cKeyList::CallBeforeChange(int32_t id, const double* args, int32_t argCount) {  }
void cKeyList::ForgetCache() {  }
void cKeyList::ReevaluateAll() {  }
void cKeyList::DestroyTrack(cKeyTrack* track) {  }
cKeyTrack* cKeyList::AppendTrack(int32_t id, const char* trackName, int32_t keyType) { return nullptr; }
cKeyList* CreateKeyList(const char* name, const char* idText) { return nullptr; }
void DestroyAllKeyLists() {  }
int32_t KeyListCount() { return 0; }
void RetimeByArcLength(cKeyList* list, int32_t id, double yScale) {  }
void ScaleTrackValues(cKeyList* list, int32_t id, double factor) {  }
void SortTracksByName(cKeyList* list) {  }
void InvalidateKeyHandles(cKey* key) {  }
cWString InterpolationModeName(uint32_t mode) { return cWString(); }
uint32_t ChooseInterpolationMode(uint32_t mode) { return 0; }
int32_t PutTrackValue(void* context, cKeyList* list, int32_t id, const cKeyArgs& value) { return 0; }
int32_t PutTrackColour(void* context, cKeyList* list, int32_t id, uint32_t pixel) { return 0; }
int32_t PutTrackInt(void* context, cKeyList* list, int32_t id, int32_t value) { return 0; }
int32_t PutTrackReal(void* context, cKeyList* list, int32_t id, double value) { return 0; }
void InstallKeyListHooks(cKeyListHooks* hooks) {  }
void cKeyTrack::GetValue(cKeyArgs* out) const { (void)out; }
cKey* cKeyTrack::KeyAt(int32_t index) const { (void)index; return nullptr; }
int32_t cKeyTrack::KeyCount() const { return 0; }
cKeyArgs cKeyArgs::Real(double v) { cKeyArgs a; a.d[0] = v; return a; }
cKeyArgs cKeyArgs::Int(int32_t v) { cKeyArgs a; a.integer = v; return a; }
cKeyArgs cKeyArgs::Pixel(uint32_t v) { cKeyArgs a; a.pixel = v; return a; }
cKeyArgs cKeyArgs::Colour(double r, double g, double b, double al) { cKeyArgs a; a.d[0]=r; a.d[1]=g; a.d[2]=b; a.d[3]=al; return a; }
cKeyArgs cKeyArgs::Point(double x, double y, double z) { cKeyArgs a; a.d[0]=x; a.d[1]=y; a.d[2]=z; return a; }
cKeyArgs cKeyArgs::Quaternion(double q0, double q1, double q2, double q3) { cKeyArgs a; a.d[0]=q0; a.d[1]=q1; a.d[2]=q2; a.d[3]=q3; return a; }
int32_t gAutoKey = 0;
static cKeyListHooks gDefaultHooks;
cKeyListHooks& KeyListHooks() { return gDefaultHooks; }
