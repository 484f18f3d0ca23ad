/*
 * Keeps what the serialization framework writes in an SKRStoredMedium of plain maps, and rebuilds
 * documents, manifests and streams from it when an archive is opened for reading. The archive
 * gives its medium to every memory document it creates. Each field stream finds that medium
 * through its document and caches a pointer to its SKRStoredObject, keyed by the stream's stored
 * instance ID. Writes keep values as text and links as type/instance pairs per field ID, and
 * record their order. The medium's flags can discard everything or refuse chosen writes.
 */
#include "KRMemoryStore.h"

#include <krCoreLib/objectmodel/CKRTypeSystem.h>
#include <krCoreLib/serialization/IKRField.h>
#include <krCoreLib/serialization/IKRFieldData.h>

KR_IMPLEMENT_OBJECT_TYPE(CKRMemoryArchive, CKRArchive)
KR_IMPLEMENT_OBJECT_TYPE(CKRMemoryDocument, CKRDocument)
KR_IMPLEMENT_OBJECT_TYPE(CKRMemoryTypeManifest, CKRTypeManifest)
KR_IMPLEMENT_OBJECT_TYPE(CKRMemoryFieldStream, CKRFieldStream)

namespace {

// Answers a null GUID when the field data or its field is null, so such values are stored under
// that key.
CKRGuid FieldIDOf(IKRFieldData* fieldData) {
  IKRField* field = fieldData != nullptr ? fieldData->GetField() : nullptr;
  return field != nullptr ? field->GetFieldID() : CKRGuid();
}

}  // namespace

CKRBOOL CKRMemoryArchive::Open(AccessMode mode) {
  CKRArchive::Open(mode);
  // The base open always runs; only a read with a medium goes on to rebuild objects.
  if ((mode & AccessRead) == 0 || m_pMedium == nullptr)
    return true;
  for (auto& [documentID, stored] : m_pMedium->m_Documents) {
    CKRDocument* document = CreateNewDocument(documentID, nullptr);
    if (document == nullptr)
      return false;
    // One manifest per stored type, made with its first object, then a
    // stream per object, handed its stored object so that reading needs no
    // look-up. (The manifest keys its streams by ID whatever the order they
    // come in.)
    for (auto& [instanceID, object] : stored.m_Objects) {
      // The first object of a type creates the manifest and reads its header; later objects of
      // that type reuse it.
      auto* manifest = static_cast<CKRTypeManifest*>(document->GetTypeManifestCollection()->Find(object.m_TypeID));
      if (manifest == nullptr && (manifest = document->CreateTypeManifest(object.m_TypeID, nullptr)) != nullptr)
        manifest->ReadTypeHeader(CKRTypeSystem::FindType(object.m_TypeID));
      // Any creation failure ends Open with false, leaving documents already built for earlier IDs
      // in place.
      if (manifest == nullptr)
        return false;
      // Only memory streams get their stored object here; reads then skip the look-up by instance
      // ID.
      if (auto* stream = dynamic_cast<CKRMemoryFieldStream*>(manifest->CreateFieldStream(instanceID, nullptr)))
        stream->SetStoredObject(&object);
    }
  }
  return true;
}

CKRDocument* CKRMemoryArchive::CreateNewDocument(CKRGuid documentID, IKRObjectType* documentType) {
  // A null type picks CKRMemoryDocument, so new documents receive the medium; a non-memory type
  // given by the caller gets none.
  CKRDocument* document =
      CKRArchive::CreateNewDocument(documentID, documentType != nullptr ? documentType : CKRMemoryDocument::GetCKRMemoryDocumentType());
  if (auto* memory = dynamic_cast<CKRMemoryDocument*>(document))
    memory->m_pMedium = m_pMedium;
  return document;
}

SKRStoredDocument* CKRMemoryDocument::Stored() {
  // operator[] adds this document's entry on first use, so writing needs no registration; with
  // m_KeepNothing callers get null and nothing is kept.
  return m_pMedium != nullptr && !m_pMedium->m_KeepNothing ? &m_pMedium->m_Documents[GetInstanceID()] : nullptr;
}

CKRTypeManifest* CKRMemoryDocument::CreateTypeManifest(CKRGuid typeID, IKRObjectType* manifestType) {
  return CKRDocument::CreateTypeManifest(typeID,
                                         manifestType != nullptr ? manifestType : CKRMemoryTypeManifest::GetCKRMemoryTypeManifestType());
}

CKRFieldStream* CKRMemoryTypeManifest::CreateFieldStream(CKRGuid instanceID, IKRObjectType* streamType) {
  return CKRTypeManifest::CreateFieldStream(instanceID,
                                            streamType != nullptr ? streamType : CKRMemoryFieldStream::GetCKRMemoryFieldStreamType());
}

int CKRMemoryTypeManifest::WriteTypeHeader(IKRObjectType* type) {
  if (auto* document = dynamic_cast<CKRMemoryDocument*>(GetDocument()))
    if (SKRStoredDocument* stored = document->Stored())
      ++stored->m_TypeHeaders[GetStoredTypeID()];
  return CKRTypeManifest::WriteTypeHeader(type);
}

void CKRMemoryFieldStream::SetDocument(CKRDocument* document) {
  CKRFieldStream::SetDocument(document);
  // A document of another type leaves this null, so Stored answers null and writes are accepted
  // but dropped.
  m_pMemoryDocument = dynamic_cast<CKRMemoryDocument*>(document);
}

SKRStoredObject* CKRMemoryFieldStream::Stored(bool create) {
  // The cached pointer stays valid because unordered_map elements keep their addresses on
  // insertion.
  if (m_pStored != nullptr)
    return m_pStored;
  SKRStoredDocument* stored = m_pMemoryDocument != nullptr ? m_pMemoryDocument->Stored() : nullptr;
  if (stored == nullptr)
    return nullptr;
  // Only writing inserts; reading uses find so a miss leaves the medium unchanged.
  if (create)
    return m_pStored = &stored->m_Objects[GetStoredInstanceID()];
  const auto at = stored->m_Objects.find(GetStoredInstanceID());
  return at == stored->m_Objects.end() ? nullptr : (m_pStored = &at->second);
}

int CKRMemoryFieldStream::WriteObjectHeader(IKRObject* object) {
  SKRStoredObject* stored = Stored(true);
  if (stored == nullptr)
    return 1;
  // With the flag set, a second header for the same object returns 0 and leaves counters and order
  // as they were.
  if (m_pMemoryDocument->m_pMedium->m_RefuseSecondHeader && stored->m_HeaderWrites > 0)
    return 0;
  ++stored->m_HeaderWrites;
  stored->m_TypeID = object->GetType()->GetID();
  if (SKRStoredDocument* document = m_pMemoryDocument->Stored())
    document->m_HeaderOrder.push_back(GetStoredInstanceID());
  return 1;
}

int CKRMemoryFieldStream::Write(IKRFieldData* fieldData) {
  const CKRGuid fieldID = FieldIDOf(fieldData);
  const SKRStoredMedium* medium = m_pMemoryDocument != nullptr ? m_pMemoryDocument->m_pMedium : nullptr;
  // The check needs a valid GUID, so a null field ID is never refused by it.
  if (medium != nullptr && medium->m_FailWriteOfField.IsValid() && fieldID == medium->m_FailWriteOfField)
    return 0;
  if (SKRStoredObject* stored = Stored(true)) {
    // A field written twice keeps the last value but appears twice in m_WriteOrder, e.g. {F, F}.
    stored->m_Values[fieldID] = fieldData->GetStringValue();
    stored->m_WriteOrder.push_back(fieldID);
  }
  return 1;
}

int CKRMemoryFieldStream::ReadObjectHeader(IKRObject* object) {
  SKRStoredObject* stored = Stored(false);
  if (stored == nullptr)
    return 0;
  ++stored->m_HeaderReads;
  // The loaded object takes the instance ID it was stored under.
  SKRObjectIdentity::SetInstanceID(object, GetStoredInstanceID());
  return 1;
}

int CKRMemoryFieldStream::Read(IKRFieldData* fieldData) {
  SKRStoredObject* stored = Stored(false);
  if (stored == nullptr)
    return 0;
  const auto at = stored->m_Values.find(FieldIDOf(fieldData));
  // A field never written answers 0 and leaves fieldData untouched.
  if (at == stored->m_Values.end())
    return 0;
  fieldData->SetValueFromString(at->second);
  fieldData->NotifyOfChange(KRF_VALUE_CHANGED, CKRGuid());
  return 1;
}

std::vector<SKRStoredLink>* CKRMemoryFieldStream::StoredLinks(IKRFieldData* fieldData) {
  SKRStoredObject* stored = Stored(false);
  if (stored == nullptr)
    return nullptr;
  const auto at = stored->m_Links.find(FieldIDOf(fieldData));
  return at == stored->m_Links.end() ? nullptr : &at->second;
}

IKRObject* CKRMemoryFieldStream::ReadLink(IKRFieldData* fieldData) {
  std::vector<SKRStoredLink>* links = StoredLinks(fieldData);
  // Only exactly one non-empty link resolves; an empty link or a WriteLinks list of 0 or 2+
  // entries gives null.
  if (links == nullptr || links->size() != 1 || links->front().m_TypeID.IsNull())
    return nullptr;
  return GetDocument()->GetObject(links->front().m_InstanceID, links->front().m_TypeID);
}

int CKRMemoryFieldStream::ReadLinks(IKRFieldData* fieldData, IKRCollection* collection) {
  std::vector<SKRStoredLink>* links = StoredLinks(fieldData);
  if (links == nullptr || collection == nullptr)
    return 0;
  // Links the document cannot resolve are skipped; the result is still 1.
  for (const SKRStoredLink& link : *links)
    if (IKRObject* object = GetDocument()->GetObject(link.m_InstanceID, link.m_TypeID))
      collection->Add(object);
  return 1;
}

int CKRMemoryFieldStream::WriteLink(IKRFieldData* fieldData, IKRObject* object) {
  if (SKRStoredObject* stored = Stored(true)) {
    const CKRGuid fieldID = FieldIDOf(fieldData);
    // A null object is stored as an empty link (null type ID), which ReadLink turns back into
    // null.
    stored->m_Links[fieldID] = {object != nullptr ? SKRStoredLink{object->GetType()->GetID(), object->GetInstanceID()}
                                                  : SKRStoredLink{}};
    stored->m_WriteOrder.push_back(fieldID);
  }
  return 1;
}

int CKRMemoryFieldStream::WriteLinks(IKRFieldData* fieldData, IKRIterator* iterator) {
  SKRStoredObject* stored = Stored(true);
  // A null iterator answers 0; with no storage but an iterator the call succeeds without keeping
  // anything.
  if (stored == nullptr || iterator == nullptr)
    return iterator != nullptr ? 1 : 0;
  const CKRGuid fieldID = FieldIDOf(fieldData);
  std::vector<SKRStoredLink>& links = stored->m_Links[fieldID];
  // Cleared so that rewriting a field replaces its links instead of appending to them.
  links.clear();
  // Iteration stops at the first null object.
  for (IKRObject* object = iterator->Next(1); object != nullptr; object = iterator->Next(0))
    links.push_back({object->GetType()->GetID(), object->GetInstanceID()});
  stored->m_WriteOrder.push_back(fieldID);
  return 1;
}
