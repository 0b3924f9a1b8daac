#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kite {
class KTDictionary;
}

namespace qvplatform {

// One product of the store's catalogue; the price is a decimal text such as "1.99".
struct StoreProduct {
    std::string productIdentifier;
    std::string title;
    std::string price;
    std::string currency;
    bool consumable = true;
};

// One payment of the store: states 0 purchasing, 1 purchased, 2 failed, 3 restored.
struct StoreTransaction {
    std::string transactionIdentifier;
    std::string productIdentifier;
    int state = 0;
    int quantity = 1;
    // The store's error code of a failed payment: 2 cancelled, others as the store reports.
    int errorCode = 0;
    bool finished = false;
};

// The store of this platform: a catalogue from the bundle and a journal of transactions in the
// writable folder. No payment is taken; a purchase is confirmed by the player on the purchase sheet
// (or by a scripted answer in tests). Like a real store it reports to its observers every
// transaction not yet finished, also those of an earlier run. Main thread only.
class LocalStore {
public:
    using Observer = std::function<void(std::vector<StoreTransaction>&)>;
    using ProductsAnswer = std::function<void(bool succeeded, const std::vector<StoreProduct>& products,
                                              const std::vector<std::string>& invalidIdentifiers)>;

    static constexpr const char* kCatalogueFile = "StoreCatalogue.plist";
    static constexpr const char* kJournalFile = "store_journal.plist";
    static constexpr int kErrorUnknown = 0;
    static constexpr int kErrorPaymentCancelled = 2;

    static LocalStore* sharedStore();
    // Drops the store; the next sharedStore() reads the journal again, as at a new start.
    static void purgeSharedStore();

    // Catalogue and journal readers: false and one error line on bad data.
    bool readCatalogue(kite::KTDictionary* catalogue);
    bool readJournal(kite::KTDictionary* journal);

    // The new observer hears at once of every unfinished purchased or restored transaction.
    void addTransactionObserver(const void* owner, Observer observer);
    void removeTransactionObserver(const void* owner);

    bool canMakePayments() const { return paymentsAllowed; }
    void setCanMakePayments(bool allowed) { paymentsAllowed = allowed; }
    // "approve", "cancel" or "fail:<store code>" answer every purchase without the sheet; "" shows it.
    void setScriptedAnswer(const std::string& answer) { scriptedAnswer = answer; }

    // Answers in a later main-queue task; fails when the catalogue could not be read.
    void requestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer);
    // Asks for confirmation on the purchase sheet (StorePurchaseSheet), then reports the purchased
    // or failed transaction; without a window to show the sheet in, the purchase is cancelled.
    void addPayment(const StoreProduct& product, int quantity, const std::string& displayPrice);
    // Reports every purchase of a non-consumable product again as restored.
    void restoreCompletedTransactions();
    void finishTransaction(const std::string& transactionIdentifier);

    const std::vector<StoreTransaction>& getJournal() const { return journal; }

private:
    LocalStore();

    bool loadCatalogue();
    void loadJournal();
    bool saveJournal() const;
    void answerPayment(const StoreProduct& product, int quantity, bool bought, int errorCode);
    void report(std::vector<StoreTransaction> transactions);
    bool isConsumable(const std::string& productIdentifier) const;

    std::map<std::string, StoreProduct> catalogue;
    bool catalogueLoaded = false;
    std::vector<StoreTransaction> journal;
    long nextTransaction = 1;
    std::vector<std::pair<const void*, Observer>> observers;
    bool paymentsAllowed = true;
    std::string scriptedAnswer;
};

}  // namespace qvplatform
